# What `cmake --install` puts in place besides the program, and the Debian package made from it
# with `cpack -G DEB`: the desktop entry, the icon in the hicolor theme, the MIME type of list
# files, the AppStream metadata, the manual page and the package's documents. Only the compressed
# documents are made here; the tests do not depend on them.
include(GNUInstallDirs)

set(SEQUORA_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(SEQUORA_ICON_SIZES 16 22 24 32 48 64 128 256)

install(FILES ${SEQUORA_PACKAGING}/sequora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SEQUORA_PACKAGING}/sequora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${SEQUORA_ICON_SIZES})
  install(FILES ${SEQUORA_PACKAGING}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME sequora.png)
endforeach()
install(FILES ${SEQUORA_PACKAGING}/sequora-list.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${SEQUORA_PACKAGING}/io.github.sequora.Sequora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the change log, compressed as Debian keeps them (no name or time stamp in
# the gzip header, so that the package is the same from one build to the next), and the
# copyright file. A package without a Debian revision is native: its change log is changelog.gz.
set(SEQUORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/sequora)
set(SEQUORA_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${SEQUORA_PACKAGING}/changelog.in ${SEQUORA_PACKAGING_OUT}/changelog @ONLY)
function(sequora_gzip source target)
  add_custom_command(OUTPUT ${target} DEPENDS ${source} VERBATIM
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${source} ${target})
endfunction()
sequora_gzip(${SEQUORA_PACKAGING}/sequora.1 ${SEQUORA_PACKAGING_OUT}/sequora.1.gz)
sequora_gzip(${SEQUORA_PACKAGING_OUT}/changelog ${SEQUORA_PACKAGING_OUT}/changelog.gz)
add_custom_target(sequora_docs ALL
                  DEPENDS ${SEQUORA_PACKAGING_OUT}/sequora.1.gz ${SEQUORA_PACKAGING_OUT}/changelog.gz)
install(FILES ${SEQUORA_PACKAGING_OUT}/sequora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SEQUORA_PACKAGING_OUT}/changelog.gz ${SEQUORA_PACKAGING}/copyright
        DESTINATION ${SEQUORA_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sequora)
set(CPACK_PACKAGE_VENDOR "Sequora")
set(CPACK_PACKAGE_CONTACT "Sequora developers <sequora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video player built around a play list")
# Lines of the long description must not begin with a full stop, which would make them control
# statements.
set(CPACK_PACKAGE_DESCRIPTION
    "Sequora collects video clips into a play list that can be reordered, saved\n\
as a .le list file and loaded again; it plays, pauses, steps and seeks, moves\n\
on through the list when a clip ends, and drives the system's volume and mute.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries the program links come from dpkg-shlibdeps when it is there (dpkg-dev);
# otherwise they are named here as Debian 12 calls them. The media engine (libmpv2) is opened
# when the first clip opens rather than linked, so it is named in both cases.
find_program(SEQUORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
# The window's face comes from fonts-dejavu-extra.
if(SEQUORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmpv2, fonts-dejavu-extra")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libmpv2, libasound2, libxcb1, libfontconfig1, libc6, libstdc++6, fonts-dejavu-extra")
endif()
# Volume and mute go through ALSA's default device, which on a desktop is the sound server.
# Qt's translations give its file dialogs and buttons the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-alsa, libasound2-plugins, qt6-translations-l10n")
include(CPack)
