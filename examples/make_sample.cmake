# cmake -DSOURCE=<examples/sample> -DTARGET=<build>/examples/sample -P make_sample.cmake
#
# Copies the libraries and writes the settings folder the module reads when
# HALVO_SETTINGS_DIR points at TARGET/settings.
if(NOT SOURCE OR NOT TARGET)
  message(FATAL_ERROR "SOURCE and TARGET must be given")
endif()

foreach(dir system user projects)
  file(REMOVE_RECURSE ${TARGET}/${dir})
  file(COPY ${SOURCE}/${dir} DESTINATION ${TARGET})
endforeach()
foreach(dir clipboard icons bin help settings)
  file(MAKE_DIRECTORY ${TARGET}/${dir})
endforeach()

# Values are quoted so that a comma or semicolon in the build folder stays
# part of the text; QSettings reads backslashes and quotes as escapes.
function(ini_value out path)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

set(_dirs
  PIDDrawingsSysDir system/Drawings
  PIDDrawingsDir user/Drawings
  VolModsSysDir system/VolMods
  VolModsDir user/VolMods
  ClipboardDir clipboard
  PIDIconsDir icons
  SourceDir bin
  HelpDir help)
set(_suite "[InstallDirs]\n")
list(LENGTH _dirs _count)
math(EXPR _last "${_count} - 1")
foreach(i RANGE 0 ${_last} 2)
  math(EXPR j "${i} + 1")
  list(GET _dirs ${i} _key)
  list(GET _dirs ${j} _rel)
  ini_value(_value "${TARGET}/${_rel}")
  string(APPEND _suite "${_key}=${_value}\n")
endforeach()

ini_value(_project "${TARGET}/projects/Refinery")
file(WRITE ${TARGET}/settings/projects.ini
  "[Current]\nProject=Refinery\nScenario=Base Case\n\n[Directories]\nRefinery=${_project}\n")
file(WRITE ${TARGET}/settings/user.ini
  "[Settings/WindowStates]\nSaveWindowStates=1\n\n[Settings/WindowStates/PIDWnd]\nLeftPane=320\n")
# Written last: the build takes this file as the mark that the sample is ready.
file(WRITE ${TARGET}/settings/Suite.ini "${_suite}")
