# The program's folder as `cmake --install` lays it out (component "zelvante", under lib/zelvante of
# the prefix): the main program and the snapshot manager, the helpers they start (the device host
# with the port library it loads the driver against, and the camera bridge), the library the
# camera's installation loads, the skins and the help, side by side. The programs find all of it
# beside themselves, so the folder runs wherever it lies, and so does a copy of it.
set(ZV_INSTALL_FOLDER "lib/zelvante")
install(TARGETS Zelvante Shotbox zvdevhost zvcamerabridge RUNTIME DESTINATION "${ZV_INSTALL_FOLDER}"
  COMPONENT zelvante)
install(TARGETS zv_ks LIBRARY DESTINATION "${ZV_INSTALL_FOLDER}" COMPONENT zelvante)
install(FILES "$<TARGET_FILE:newdev>" DESTINATION "${ZV_INSTALL_FOLDER}" RENAME newdev.dll COMPONENT zelvante)
install(FILES "${ZV_SKIN_OUTPUT_DIR}/Zelvante.skn" DESTINATION "${ZV_INSTALL_FOLDER}" COMPONENT zelvante)
install(DIRECTORY "${ZV_SKIN_OUTPUT_DIR}/Skins" "${PROJECT_BINARY_DIR}/app/zelvante" DESTINATION "${ZV_INSTALL_FOLDER}"
  COMPONENT zelvante)
