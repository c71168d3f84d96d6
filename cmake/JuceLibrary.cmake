# Helpers that let several executables share one compiled copy of JUCE.
#
# JUCE's modules are interface libraries that carry their sources, so linking
# one to two targets compiles it twice.  Instead a static library links the
# modules privately (compiling them once) and re-exports their include paths and
# definitions, as system includes, to whoever links it.

function (lumaris_export_juce_usage target)
    target_include_directories (${target} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction ()
