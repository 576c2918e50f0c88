# The installed package of the library: tavoConfig.cmake with its version file and the exported
# target tavo::tavo (find_package(tavo)), and tavo.pc (pkg-config). Both locate the prefix from
# their own place, so an installation can be moved and `cmake --install --prefix` works.
include(CMakePackageConfigHelpers)

set(tavo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tavo)
install(EXPORT tavoTargets NAMESPACE tavo:: DESTINATION ${tavo_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tavoConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/tavoConfig.cmake
                              INSTALL_DESTINATION ${tavo_cmake_dir})
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/tavoConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavoConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/tavoConfigVersion.cmake
        DESTINATION ${tavo_cmake_dir})

# tavo.pc: the prefix is found relative to the file (${pcfiledir}).
set(tavo_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH tavo_pc_prefix /${tavo_pc_dir} /)
string(REGEX REPLACE "/$" "" tavo_pc_prefix "${tavo_pc_prefix}")
set(tavo_pc_libs "-ltavo -pthread")
if(tavo_sanitizer_link)
  string(APPEND tavo_pc_libs " ${tavo_sanitizer_link}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tavo.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavo.pc DESTINATION ${tavo_pc_dir})
