# Install rules for a system-wide install, which packagers run as
#   cmake --install build --prefix /usr    (with DESTDIR for a staging folder)
# and which `make package` turns into a Debian package (cmake/Packaging.cmake).
# The per-user install of `make demo` (scripts/install-*.sh) is separate.

# install(TARGETS) copies what the build made; it never builds first, so that
# packaging does not build the tests and benchmarks (make package builds what
# is installed).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CMAKE_INSTALL_DOCDIR "share/doc/velmorin" CACHE PATH "Documentation folder (DATAROOTDIR/doc/velmorin)")
include(GNUInstallDirs)

# Hosts search these folders under the prefix, without a multiarch part, so
# they are not made of CMAKE_INSTALL_LIBDIR.
set(VELMORIN_INSTALL_VST3DIR "lib/vst3" CACHE PATH "VST3 plug-in folder, relative to the prefix")
set(VELMORIN_INSTALL_LV2DIR "lib/lv2" CACHE PATH "LV2 plug-in folder, relative to the prefix")

# The bundles are laid out as the build makes them: the framework names the
# VST3's binary folder after the processor.
install(TARGETS Velmorin_VST3
    LIBRARY DESTINATION ${VELMORIN_INSTALL_VST3DIR}/Velmorin.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux)
install(TARGETS Velmorin_LV2 LIBRARY DESTINATION ${VELMORIN_INSTALL_LV2DIR}/Velmorin.lv2)
get_target_property(velmorin_lv2_bundle Velmorin_LV2 LIBRARY_OUTPUT_DIRECTORY)
install(DIRECTORY ${velmorin_lv2_bundle}/ DESTINATION ${VELMORIN_INSTALL_LV2DIR}/Velmorin.lv2
    FILES_MATCHING PATTERN "*.ttl")

install(TARGETS velmorin-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The app's build output is named "Velmorin"; its command is lower case. It is
# stripped here as install(TARGETS) strips, when asked (cmake --install --strip,
# or CPack).
install(PROGRAMS $<TARGET_FILE:Velmorin_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velmorin)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmorin\")
    endif()")

# The manual pages, made whenever the render tool is built.
set(velmorin_man_pages ${PROJECT_BINARY_DIR}/man/velmorin.1.gz ${PROJECT_BINARY_DIR}/man/velmorin-render.1.gz)
add_custom_command(OUTPUT ${velmorin_man_pages}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DRENDER_TOOL=$<TARGET_FILE:velmorin-render> -DAPP_PAGE=${PROJECT_SOURCE_DIR}/packaging/velmorin.1
        -DVERSION=${PROJECT_VERSION} -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/man -P ${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake
    DEPENDS velmorin-render ${PROJECT_SOURCE_DIR}/packaging/velmorin.1 ${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake)
add_custom_target(velmorin_man_pages ALL DEPENDS ${velmorin_man_pages})
install(FILES ${velmorin_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop entry starts the app from PATH, where the prefix's bin folder is
# for every user; the prefix may still change at install time (--prefix).
file(READ ${PROJECT_SOURCE_DIR}/Resources/App/velmorin.desktop velmorin_desktop_entry)
string(REPLACE "@EXEC@" "velmorin" velmorin_desktop_entry "${velmorin_desktop_entry}")
string(REPLACE "@TRYEXEC@" "velmorin" velmorin_desktop_entry "${velmorin_desktop_entry}")
file(WRITE ${PROJECT_BINARY_DIR}/velmorin.desktop "${velmorin_desktop_entry}")
install(FILES ${PROJECT_BINARY_DIR}/velmorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES Resources/App/velmorin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES docs/guide.md LICENSE packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian's changelog name and compression (gzip -9, without a time stamp).
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
