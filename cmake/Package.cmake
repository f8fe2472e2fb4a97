# The Debian package (cpack -G DEB, see scripts/package): vektrum_<version>_<arch>.deb in the build
# folder, with what cmake/Install.cmake and the programs install under /usr. Its library
# dependencies are computed from the binaries by dpkg-shlibdeps; the package adds only what no
# binary links to: Qt's platform plugins (loaded at run time) and Qt's own Russian texts for the
# standard dialogs and buttons. The desktop, MIME, icon and manual-page caches are refreshed by
# the triggers of the packages that own them, so the package has no maintainer scripts and its
# removal leaves nothing behind.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vektrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brolvik)
set(CPACK_PACKAGE_CONTACT "Brolvik <vektrum@brolvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and converter of part programs in the ДЛК-9 code")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The long description; CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vektrum (Текст-ДЛК-9 конвертер) edits the part programs of a numerically
controlled machine tool that reads the ДЛК-9 code and is loaded through a DNC
terminal: programs are built block by block, saved as text (.tnc) or as code
files (.nc), shown as a hex listing and as DNC terminal code, imported from
ISO (G-code) with acceleration and braking planned, and printed. The user
interface is Russian.
.
vektrum-cli does the conversions and listings from the command line.")
include(CPack)
