// How a child process ended, in words for a test's failure message.
#pragma once

#include <cstring>
#include <string>

#include <sys/wait.h>

inline std::string describeStatus (int status)
{
    if (WIFEXITED (status))
        return "exited with code " + std::to_string (WEXITSTATUS (status));

    if (WIFSIGNALED (status))
        return "was killed by signal " + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";

    return "ended with status " + std::to_string (status);
}
