/*
 * Fills the tutorial database from the cells of a database file. The cells are split into general
 * rows, section rows and tutorial rows; the general rows go first and set the version and the list
 * sizes, then the entry rows fill the individual records. Rows with an unknown field name are
 * ignored.
 */
#include "core/TutorialDatabase.h"

namespace ambiro
{
namespace
{
bool isTrueText (const std::string& value)
{
    // Three spellings count as true; anything else, such as "1" or "yes", gives false.
    return value == "TRUE" || value == "true" || value == "True";
}

void applyDatabaseRow (const DatabaseRow& row, TutorialDatabase& database)
{
    const auto& f = row.field;

    if (f == "ver")
        database.version.set (row.value, row.updated);
    else if (f == "num_sections")
        database.sections.resize ((std::size_t) (database.sectionCount = parseDatabaseCount (row.value)));
    else if (f == "num_tutorials")
        database.tutorials.resize ((std::size_t) (database.tutorialCount = parseDatabaseCount (row.value)));
}

void applySectionRow (const DatabaseRow& row, TutorialSectionRecord& section)
{
    const auto& f = row.field;

    if (f == "name")
        section.name.set (row.value, row.updated);
    else if (f == "title")
        section.title.set (row.value, row.updated);
    else if (f == "show")
        section.shown.set (isTrueText (row.value), row.updated);
    else if (f == "id")
        section.id.set (row.value, row.updated);
}

void applyTutorialRow (const DatabaseRow& row, TutorialRecord& tutorial)
{
    const auto& f = row.field;
    // Commas are restored before any field is compared or stored, so links and titles receive
    // their final text. Section rows are stored without this step.
    const auto value = restoreCommas (row.value);
    const auto updated = row.updated;

    if (f == "name")
        tutorial.name.set (value, updated);
    else if (f == "section")
        tutorial.section.set (value, updated);
    else if (f == "url")
        tutorial.link.set (value, updated);
    else if (f == "image")
        tutorial.pictureAddress.set (value, updated);
    else if (f == "title")
        tutorial.title.set (value, updated);
    else if (f == "show_title")
        tutorial.titleShown.set (isTrueText (value), updated);
    else if (f == "show")
        tutorial.shown.set (isTrueText (value), updated);
    else if (f == "id")
        tutorial.id.set (value, updated);
}
} // namespace

TutorialDatabase& getTutorialDatabase()
{
    static TutorialDatabase database;
    return database;
}

void applyTutorialDatabaseCells (const std::vector<std::string>& cells, TutorialDatabase& database)
{
    const auto runs = splitDatabaseRows (cells, "s0", "t0");

    // The lists get their sizes here, so this loop has to finish before the entry rows are
    // applied. Resizing keeps existing records: going from 5 to 3 drops the last two, and going
    // from 3 to 5 adds two empty ones.
    for (const auto& row : runs.databaseRows)
        applyDatabaseRow (row, database);

    applyDatabaseEntryRows (runs.firstEntryRows, database.sections, applySectionRow);
    applyDatabaseEntryRows (runs.secondEntryRows, database.tutorials, applyTutorialRow);
}

void parseTutorialDatabaseFile (std::vector<std::string>& cells, const std::string& path, TutorialDatabase& database)
{
    // When reading fails, the database keeps its earlier content.
    if (readDatabaseCells (path, cells))
        applyTutorialDatabaseCells (cells, database);
}

} // namespace ambiro
