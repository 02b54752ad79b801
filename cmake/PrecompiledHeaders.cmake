# Precompiled headers: JUCE's module headers, the standard library and the test frameworks are parsed
# once per target instead of once per source file. Project headers never go in here, so an edit of a
# project header invalidates no precompiled header.
#
# ccache keeps working with them when it may ignore the header's time stamps and its defines
# (ccache's manual, "Precompiled headers"); the launcher in the top-level CMakeLists sets that.

# Off for build folders that should share ccache's objects with other checkouts of the project: a
# precompiled header holds its build folder's paths, so objects built with it are never shared.
#
# Clang only by default. Clang's precompiled headers also hold the template instantiations of JUCE's
# inline code; GCC repeats those in every source file whatever it precompiles, and a precompiled header
# forces every JUCE module into files that need only a few of them, which doubles their compile time.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(glimmerode_pch_default ON)
else()
    set(glimmerode_pch_default OFF)
endif()
option(GLIMMERODE_PRECOMPILED_HEADERS "Compile JUCE, the standard library and the test frameworks once per target"
       ${glimmerode_pch_default})

# Clang stamps a precompiled header with its build time unless told not to, and ccache then never
# finds an object built with it again.
if(GLIMMERODE_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

set(GLIMMERODE_PCH_STD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <deque> <functional> <limits> <map>
    <memory> <mutex> <numeric> <optional> <set> <string> <thread> <unordered_map> <unordered_set> <utility>
    <vector>)

# The JUCE module sources compile themselves with settings of their own (native headers, Objective-C
# helpers) that a forced include would pre-empt, so they never take a precompiled header.
function(glimmerode_skip_pch_for_juce_modules)
    file(GLOB juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_source_files_properties(${juce_module_sources} DIRECTORY ${ARGN}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The module headers for a list of JUCE module targets (juce::juce_core -> <juce_core/juce_core.h>).
function(glimmerode_juce_headers out_var)
    set(headers)
    foreach(module IN LISTS ARGN)
        string(REPLACE "juce::" "" name ${module})
        list(APPEND headers "<${name}/${name}.h>")
    endforeach()
    set(${out_var} ${headers} PARENT_SCOPE)
endfunction()

# A precompiled header of its own for one target.
function(glimmerode_pch target)
    if(GLIMMERODE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# One precompiled header for a family of targets with identical compile flags: the first target
# builds it and the others reuse it.
function(glimmerode_shared_pch first_target)
    if(NOT GLIMMERODE_PRECOMPILED_HEADERS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "HEADERS;REUSERS" ${ARGN})
    target_precompile_headers(${first_target} PRIVATE ${ARG_HEADERS})
    foreach(target IN LISTS ARG_REUSERS)
        target_precompile_headers(${target} REUSE_FROM ${first_target})
    endforeach()
endfunction()

set(GLIMMERODE_PCH_JUCE_HEADERS
    <juce_audio_utils/juce_audio_utils.h> <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h> <juce_audio_devices/juce_audio_devices.h>
    <juce_dsp/juce_dsp.h> <juce_gui_extra/juce_gui_extra.h>)
