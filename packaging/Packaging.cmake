# What `cmake --install` puts in place besides the program, and the Debian package made from it
# with `cpack -G DEB`: the desktop entry, the icon in the hicolor theme, the MIME type of list
# files and the AppStream metadata. Nothing here is built; the tests do not depend on it.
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sequora)
set(CPACK_PACKAGE_VENDOR "Sequora")
set(CPACK_PACKAGE_CONTACT "Sequora developers <sequora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video player built around a play list")
set(CPACK_PACKAGE_DESCRIPTION
    "Sequora collects video clips into a play list that can be reordered, saved as a\n\
.le list file and loaded again; it plays, pauses, steps and seeks, moves on\n\
through the list when a clip ends, and drives the system's volume and mute.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries the program links come from dpkg-shlibdeps when it is there (dpkg-dev);
# otherwise they are named here as Debian 12 calls them.
find_program(SEQUORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SEQUORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libmpv2, libasound2, libxcb1, libc6, libstdc++6")
endif()
# Volume and mute go through ALSA's default device, which on a desktop is the sound server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-alsa, libasound2-plugins")
include(CPack)
