# Installation (`cmake --install`, `make install PREFIX=...`) and the Debian
# package (`make package`, through CPack). Included from the top CMakeLists.txt.
include(GNUInstallDirs)

set(GLANETTE_ID fr.glanette.Glanette)
set(dossier_paquet ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS glanette RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dossier_paquet}/glanette.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dossier_paquet}/glanette.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${dossier_paquet}/glanette.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${dossier_paquet}/${GLANETTE_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glanette)
set(CPACK_PACKAGE_VENDOR Glanette)
set(CPACK_PACKAGE_CONTACT "Glanette <glanette@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collecte des textes copiés dans le presse-papier")
set(CPACK_PACKAGE_DESCRIPTION
    "Glanette ajoute chaque texte copié à un cumul écrit aussitôt dans un fichier
et, en spécificité « sondes SCAN », fusionne les blocs de mesures copiés en
un tableau prêt à coller dans un tableur.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY glanette)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt 6 runtime packages come from the libraries the executable links,
# through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
