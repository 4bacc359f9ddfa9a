# Every compiled QML file becomes a C++ source that includes the QML engine's private headers; reading
# those headers is most of its compile time (~85 %), so each file alone costs as much as a small
# application source. Compiling them in batches reads the headers once per batch. Only the generated
# QML sources are batched (unity build in group mode): the module's own sources compile one by one.
set(VELKARO_QML_CACHE_BATCH 16 CACHE STRING
  "Compiled QML files per translation unit (0 or 1: one unit per file)")

# Compiling the QML functions to C++ costs a clean build about 150 CPU-s more than byte code alone
# (qmlcachegen's type analysis and the compiles). CI's build (dev-clang) keeps the byte code, which the
# engine runs as it is; dev keeps the C++ the release build ships, so its tests run that.
option(VELKARO_QML_BYTECODE_ONLY "Compile QML to byte code only, without C++ for its functions" OFF)

function(velkaro_batch_qml_cache target)
  if(VELKARO_QML_BYTECODE_ONLY)
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
  if(VELKARO_QML_CACHE_BATCH LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$")
  list(SORT sources)
  set(index 0)
  foreach(source ${sources})
    math(EXPR group "${index} / ${VELKARO_QML_CACHE_BATCH}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP qmlcache_${group})
    math(EXPR index "${index} + 1")
  endforeach()
  if(sources)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
endfunction()

