# `make package`: the install rules of cmake/Install.cmake as a Debian package,
# velmorin_<version>_amd64.deb, whose libraries are worked out by
# dpkg-shlibdeps from the installed binaries.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvak_Sonics")
set(CPACK_PACKAGE_CONTACT "Norvak_Sonics <support@norvaksonics.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://norvaksonics.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window opens X11 and its extensions at run time, which dpkg-shlibdeps
# cannot see; JACK is optional (the app plays on ALSA without it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum synthesiser: VST3 and LV2 instrument and standalone app")
# CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmorin plays twelve synthesised drum parts, one for each note of the
octave. Each part is an FM drum voice with a filter, envelopes and drive,
and every hit can come out a little different. It comes with factory kits
and sounds, a randomiser, MIDI learn, a step sequencer that follows the
host's song position, a morph knob between two sounds of each part, one
stereo output per part, and export of a kit as samples.

The package holds the VST3 plug-in, the LV2 plug-in, the standalone app
(with JACK and ALSA) in the desktop menu, the command-line renderer
velmorin-render and the guide.")

include(CPack)
