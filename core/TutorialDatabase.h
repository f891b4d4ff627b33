#pragma once

#include "core/DatabaseFile.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ambiro
{

/** A section (genre) of the tutorials page. */
struct TutorialSectionRecord
{
    DatabaseField<std::string> name;  // "name"
    DatabaseField<std::string> title; // "title"
    DatabaseField<bool> shown;        // "show"
    DatabaseField<std::string> id;    // "id"
};

/** One tutorial: a link with a picture, in a section. */
struct TutorialRecord
{
    DatabaseField<std::string> name;           // "name"
    DatabaseField<std::string> section;        // "section"
    DatabaseField<std::string> link;           // "url"
    DatabaseField<std::string> pictureAddress; // "image"
    juce::MemoryBlock pictureData;             // filled from the downloaded picture
    DatabaseField<std::string> title;          // "title"
    DatabaseField<bool> titleShown;            // "show_title"
    DatabaseField<bool> shown;                 // "show"
    DatabaseField<std::string> id;             // "id"
};

/** The tutorial database read from "tutorialresources.dat". */
struct TutorialDatabase
{
    DatabaseField<std::string> version; // "ver"
    int sectionCount = 0;               // "num_sections"
    int tutorialCount = 0;              // "num_tutorials"
    std::vector<TutorialSectionRecord> sections;
    std::vector<TutorialRecord> tutorials;
};

/** The process-wide tutorial database, empty until filled. Message thread. */
TutorialDatabase& getTutorialDatabase();

/** Reads a tutorial database file into the database, as parseHeadsetDatabaseFile does. */
void parseTutorialDatabaseFile (std::vector<std::string>& cells, const std::string& path, TutorialDatabase& database);

/** The same over cells already read. */
void applyTutorialDatabaseCells (const std::vector<std::string>& cells, TutorialDatabase& database);

} // namespace ambiro
