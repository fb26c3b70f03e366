# Read by cpack once per generator: the Windows installer is melditor-VERSION-win64.exe,
# beside the ZIP's melditor-VERSION-windows-x64.zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win64")
endif()
