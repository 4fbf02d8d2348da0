#pragma once

// How the admin program ends, for the scripts that run it.
enum ExitCode : int {
    kDone = 0,    // the action did what was asked
    kFailed = 1,  // the database or a file failed; the reason has been printed
    kRefused = 2, // the command line or its input is not usable; nothing was changed
};
