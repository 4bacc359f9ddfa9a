# The Windows program's own parts, shared by the program's build and by the Windows test build that
# links the same code against a stand-in engine: the portable core, the Win32 layer, its libraries and
# its resources (icon, manifest, version), generated from the build's one version string.

set(VELKARO_HOST_DIR ${CMAKE_CURRENT_LIST_DIR}/../..)
cmake_path(NORMAL_PATH VELKARO_HOST_DIR)

set(VELKARO_HOST_CORE_SOURCES
  ${VELKARO_HOST_DIR}/core/host_main.cpp ${VELKARO_HOST_DIR}/core/host_main.h
  ${VELKARO_HOST_DIR}/core/host_types.h ${VELKARO_HOST_DIR}/core/platform.h ${VELKARO_HOST_DIR}/core/engine.h
  ${VELKARO_HOST_DIR}/core/win32_window.cpp ${VELKARO_HOST_DIR}/core/win32_window.h
  ${VELKARO_HOST_DIR}/core/host_window.cpp ${VELKARO_HOST_DIR}/core/host_window.h)

set(VELKARO_HOST_WIN_SOURCES
  ${VELKARO_HOST_DIR}/platform/win/win_main.cpp
  ${VELKARO_HOST_DIR}/platform/win/win32_platform.cpp ${VELKARO_HOST_DIR}/platform/win/win32_platform.h
  ${VELKARO_HOST_DIR}/engine/engine_factory.h)

set(VELKARO_HOST_WIN_LIBS dwmapi ole32 shell32)

# Writes velkaro.rc, the manifest and program_info.h into out_dir; needs VELKARO_VERSION,
# VELKARO_BUILD_NUMBER and VELKARO_ICON_FILE.
function(velkaro_host_generate out_dir)
  string(REPLACE "." "," commas "${VELKARO_VERSION}")
  set(VELKARO_FILE_VERSION_COMMAS "${commas},${VELKARO_BUILD_NUMBER}")
  set(VELKARO_PRODUCT_VERSION "${VELKARO_VERSION}+${VELKARO_BUILD_NUMBER}")
  set(VELKARO_MANIFEST_VERSION "${VELKARO_VERSION}.${VELKARO_BUILD_NUMBER}")
  set(VELKARO_MANIFEST_FILE "${out_dir}/velkaro.exe.manifest")
  set(VELKARO_RESOURCE_HEADER "${VELKARO_HOST_DIR}/platform/win/resource.h")
  configure_file(${VELKARO_HOST_DIR}/include/velkaro/program_info.h.in ${out_dir}/include/velkaro/program_info.h @ONLY)
  configure_file(${VELKARO_HOST_DIR}/platform/win/velkaro.exe.manifest.in ${VELKARO_MANIFEST_FILE} @ONLY)
  configure_file(${VELKARO_HOST_DIR}/platform/win/velkaro.rc.in ${out_dir}/velkaro.rc @ONLY)
endfunction()
