# Embedded resources (fonts, clicks) are added here as they arrive; the target exists from the start
# so that code can include its header unconditionally.
file(GLOB_RECURSE GLIMMERODE_RESOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/embedded/*)
if(GLIMMERODE_RESOURCES)
    juce_add_binary_data(GlimmerodeBinaryData
        HEADER_NAME GlimmerodeBinaryData.h
        NAMESPACE GlimmerodeBinaryData
        SOURCES ${GLIMMERODE_RESOURCES})
    target_link_libraries(Glimmerode PRIVATE GlimmerodeBinaryData)
endif()
