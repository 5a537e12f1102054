# The agent: its delegate and single-instance handshake in a library, under a thin executable.
glimmerly_library(app
  SOURCES AppDelegate.cpp PermissionAlert.cpp CommandLine.cpp Instance.cpp TrayIcon.cpp app.qrc
  DEPS Qt6::Widgets Qt6::Network Qt6::Svg applog l10n settings capture editor platform)
add_executable(glimmerly main.cpp)
target_link_libraries(glimmerly PRIVATE app glimmerly_flags)
