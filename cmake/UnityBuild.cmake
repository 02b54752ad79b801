# Unity build: the sources of the library, of each test program and of the ThreadSanitizer programs
# are compiled in groups of up to eight, one compiler run a group, so that JUCE's headers and the
# roll's are parsed and their templates instantiated once per group instead of once per source (with
# GCC that fixed cost is most of a source's compile time). cmake/UnityGroups.cmake lists the groups;
# scripts/unity/unity_groups.py writes it so that no two sources of a group declare one name at file
# scope or use different namespaces there, and a test checks that it still holds. Sources in no group
# compile on their own.
#
# Off, every source compiles on its own: quicker to rebuild after editing one source, and the way to
# see that each source includes what it uses.
option(GLIMMERODE_UNITY_BUILD "Compile the library's and the tests' sources in groups" ON)

# Applies the groups of the kinds named ("library", "tests" or both) in the calling directory's scope,
# where the targets that compile those sources are made, and turns the unity build on for the targets.
# A target that compiles only some sources of a group compiles those together (a part of a group
# holds as the group does).
function(glimmerode_unity_build kinds)
    if(NOT GLIMMERODE_UNITY_BUILD)
        return()
    endif()
    set(GLIMMERODE_UNITY_KINDS ${kinds})
    include(${PROJECT_SOURCE_DIR}/cmake/UnityGroups.cmake)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes every source of a group but the first for a header, and warns for each test of a
    # fixture in an anonymous namespace as it would for a header's type.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        foreach(target ${ARGN})
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endforeach()
    endif()
endfunction()

# One group of cmake/UnityGroups.cmake: paths relative to the project's root.
macro(glimmerode_unity_group kind name)
    if("${kind}" IN_LIST GLIMMERODE_UNITY_KINDS)
        set(glimmerode_unity_sources)
        foreach(source ${ARGN})
            list(APPEND glimmerode_unity_sources ${PROJECT_SOURCE_DIR}/${source})
        endforeach()
        set_source_files_properties(${glimmerode_unity_sources} PROPERTIES UNITY_GROUP ${name})
    endif()
endmacro()
