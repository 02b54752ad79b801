// A home folder of its own for one run of the stand-alone app, removed afterwards unless
// GLIMMERODE_KEEP_E2E_HOME is set (to look at what a failed run left behind).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

class TemporaryHome
{
public:
    explicit TemporaryHome (const std::string& prefix = "glimmerode-e2e")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();

        if (::mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~TemporaryHome()
    {
        std::error_code ignored;

        if (! path.empty() && std::getenv ("GLIMMERODE_KEEP_E2E_HOME") == nullptr)
            std::filesystem::remove_all (path, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    std::filesystem::path path;
};
