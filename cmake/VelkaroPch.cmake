# ccache caches a compile that reads a precompiled header only when told to hash the header's contents
# instead of checking its defines and time stamps: the targets that make or read one are compiled
# through this launcher.
function(velkaro_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
