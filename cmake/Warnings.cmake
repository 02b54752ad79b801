# Warnings: the build prints only those of the project's own code, and a CI build fails on them.
#
# JUCE's module headers are the framework's: every consumer includes them as system headers, so the
# compiler keeps their warnings to itself. JUCE's own module sources (the translation units that
# compile the framework into the library, the plug-in wrappers and the sanitizer programs) are
# third-party code compiled without warnings, as the test plug-ins compile the VST3 SDK.
option(GLIMMERODE_WARNINGS_AS_ERRORS "Fail the build on a compiler warning in the project's own code" OFF)
if(GLIMMERODE_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

file(GLOB glimmerode_juce_module_dirs LIST_DIRECTORIES true ${JUCE_MODULES_DIR}/juce_*)
foreach(module_dir IN LISTS glimmerode_juce_module_dirs)
    get_filename_component(module ${module_dir} NAME)
    if(TARGET ${module})
        set_property(TARGET ${module} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${JUCE_MODULES_DIR})
    endif()
endforeach()

# For the JUCE module sources compiled by the targets of the given source directories.
function(glimmerode_quiet_juce_module_sources)
    file(GLOB juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_source_files_properties(${juce_module_sources} DIRECTORY ${ARGN}
        PROPERTIES COMPILE_OPTIONS -w)
endfunction()
