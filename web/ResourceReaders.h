#pragma once

#include "web/ResourceManager.h"

namespace ambiro
{

/** The start-up readers of the stored resource files. Each reads its
    database file from the data folder, queues one load job per asset file
    of the "assets" folder on the resource manager's pool (whose results
    reach the manager's listeners on the message thread), records the
    database's version (empty when the file or the folder is missing, so the
    next update fetches everything), marks the database read and asks the
    manager to start its update. A uid or id that is not a plain file name
    never becomes part of a path. Message thread (the skin calls them while
    it loads its resources).
*/

/** Reads "resources.dat" into the database. */
void readHeadsetDatabase (ResourceManager& manager, HeadsetDatabase& database);

/** Reads "tutorialresources.dat" into the process-wide tutorial database. */
void readTutorialDatabase (ResourceManager& manager);

} // namespace ambiro
