cmake_minimum_required(VERSION 3.25)
# Run by ctest (see CMakeLists.txt). Works in a temporary folder outside the
# source and build trees, which it removes when every check passed.
foreach(var BUILD_DIR SOURCE_DIR CLIENT_SOURCE GENERATOR CXX LIBDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} must be given")
  endif()
endforeach()

set(_tmp "$ENV{TMPDIR}")
if(NOT _tmp)
  set(_tmp /tmp)
endif()
string(RANDOM LENGTH 10 _tag)
set(WORK "${_tmp}/halvo-install-check-${_tag}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
message(STATUS "Working in ${WORK}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}); ${WORK} is kept\n${out}\n${err}")
  endif()
  set(RUN_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

# 1. Install.
set(PREFIX "${WORK}/prefix")
run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")
foreach(f include/halvo/halvo.h include/halvo/component.h include/halvo/strlist.h include/halvo/export.h
          ${LIBDIR}/cmake/Halvo/HalvoConfig.cmake ${LIBDIR}/cmake/Halvo/HalvoConfigVersion.cmake
          ${LIBDIR}/libhalvo.so ${LIBDIR}/libhalvo-component.so)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "the install lacks ${f}; ${WORK} is kept")
  endif()
endforeach()

# 2. A client outside the trees builds against the package and runs.
file(COPY "${CLIENT_SOURCE}/" DESTINATION "${WORK}/client")
set(_flags)
if(CLIENT_FLAGS)
  list(APPEND _flags "-DCMAKE_CXX_FLAGS=${CLIENT_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CLIENT_FLAGS}")
endif()
run("configuring the client" ${CMAKE_COMMAND} -S "${WORK}/client" -B "${WORK}/client-build" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_BUILD_TYPE=Debug ${_flags})
run("building the client" ${CMAKE_COMMAND} --build "${WORK}/client-build")

file(MAKE_DIRECTORY "${WORK}/settings")
file(WRITE "${WORK}/settings/Suite.ini" "[InstallDirs]
PIDDrawingsSysDir=/srv/halvo/sys/Drawings
PIDDrawingsDir=/srv/halvo/user/Drawings
VolModsSysDir=/srv/halvo/sys/VolMods
HelpDir=/srv/halvo/help
")
# One key only the fallback product has.
file(WRITE "${WORK}/settings/Trivo.ini" "[InstallDirs]\nVolModsDir=/srv/halvo/user/VolMods\n")
file(WRITE "${WORK}/settings/projects.ini"
  "[Current]\nProject=North Field\nScenario=Base\n[Directories]\nNorth Field=/srv/projects/North Field\n")
run("running the client" ${CMAKE_COMMAND} -E env HALVO_SETTINGS_DIR=${WORK}/settings --unset=HALVO_PRODUCT
    "${WORK}/client-build/halvo-client")
message(STATUS "client:\n${RUN_OUTPUT}")

# 3. What the libraries export. Allowed: what the public headers and the
# platform boundary declare with an export macro, and the instantiations of
# the standard library and Qt that exported code brings along.
# Classes and free functions that headers declare with an export macro.
function(declared_names out_classes out_functions)
  set(classes_found)
  set(functions_found)
  foreach(h ${ARGN})
    file(READ "${h}" text)
    string(REPLACE "\n" " " text "${text}")
    string(REGEX MATCHALL "(class|struct) HALVO_(COMPONENT_)?API [A-Za-z_][A-Za-z0-9_]*" classes "${text}")
    foreach(c ${classes})
      string(REGEX REPLACE ".* " "" c "${c}")
      list(APPEND classes_found "${c}")
    endforeach()
    string(REGEX MATCHALL "HALVO_((COMPONENT_)?API|EXTERN_C) [^;{}()#]*\\(" functions "${text}")
    foreach(f ${functions})
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*[ ]*\\($" f "${f}")
      string(REGEX REPLACE "[ ]*\\($" "" f "${f}")
      if(NOT f STREQUAL "__attribute__")
        list(APPEND functions_found "${f}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES classes_found)
  list(REMOVE_DUPLICATES functions_found)
  set(${out_classes} "${classes_found}" PARENT_SCOPE)
  set(${out_functions} "${functions_found}" PARENT_SCOPE)
endfunction()
file(GLOB _public_headers "${PREFIX}/include/halvo/*.h")
file(GLOB _platform_headers "${SOURCE_DIR}/src/platform/*.h")
declared_names(_public_classes _public_functions ${_public_headers})
declared_names(_platform_classes _platform_functions ${_platform_headers})
set(_declared ${_public_classes} ${_public_functions} ${_platform_classes} ${_platform_functions})
list(LENGTH _public_functions _n)
message(STATUS "the public headers declare ${_n} exported functions")
if(_n LESS 16)
  message(FATAL_ERROR "the public headers could not be read: ${_public_functions}")
endif()

set(_required_halvo
  HalvoGetSysPIDPath HalvoGetUserPIDPath HalvoGetSysVMPath HalvoGetUserVMPath
  HalvoGetSysPIDFile HalvoGetUserPIDFile HalvoGetSysVMFile HalvoGetUserVMFile
  HalvoGetSysDefaultPIDFile HalvoGetUserDefaultPIDFile HalvoGetSysDefaultVMFile HalvoGetUserDefaultVMFile
  HalvoGetProjectPIDPath HalvoGetProjectVMPath HalvoGetProjectDefaultPIDFile HalvoGetProjectDefaultVMFile)
set(_required_component
  ZaRegGetInstallDir ZaRegInitializeProduct ZaRegTerminateProduct ZaRegGetInstalledKolmen
  ZaRegGetProductInfoNumeric ZaRegSetProductInfoNumeric dir_copy_file
  CZaOxaLib::GetCurrentProjectScenario CZaOxaLib::GetProjectDir
  CZaProjectConfigUI::EditWithDlg CZaBase::IsValid CStrList::Append CStrList::GetTextAt CDLList::GetLength
  CDLList::RemoveAll)
# Internals that must never be exported, whatever a header says.
set(_internal
  GetFileTitleFromPath GetExtensionFromPath GetFileNameFromPath GetFolderFromPath JoinFolderAndFile
  FormatConditionText SplitPath CopyToBuffer GetInstallDirWithFallback MergeDefaultComponent SettingsStore)

set(_problems "")
set(_all_names)
foreach(lib halvo halvo-component)
  run("nm of lib${lib}" nm -DC --defined-only "${PREFIX}/${LIBDIR}/lib${lib}.so")
  string(REPLACE ";" "\\;" out "${RUN_OUTPUT}")
  string(REPLACE "\n" ";" lines "${out}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.*)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH names count)
  message(STATUS "lib${lib}: ${count} exported symbols")
  list(APPEND _all_names ${names})

  if(lib STREQUAL "halvo")
    set(required ${_required_halvo})
  else()
    set(required ${_required_component})
  endif()
  foreach(r ${required})
    set(found FALSE)
    foreach(n IN LISTS names)
      string(FIND "${n}" "${r}(" at)
      if(at EQUAL 0)
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(NOT found)
      string(APPEND _problems "lib${lib} does not export ${r}\n")
    endif()
  endforeach()

  foreach(n IN LISTS names)
    set(s "${n}")
    string(REGEX REPLACE "^(typeinfo name for|typeinfo for|vtable for|VTT for|guard variable for|non-virtual thunk to|virtual thunk to) " "" s "${s}")
    foreach(i ${_internal})
      if(s MATCHES "(^|[^A-Za-z0-9_])${i}([^A-Za-z0-9_]|$)")
        string(APPEND _problems "lib${lib} exports the internal ${n}\n")
      endif()
    endforeach()
    # The leading name of a symbol of the project's own: a class, namespace
    # or function at global scope. Symbols of std, the compiler and Qt pass.
    if(s MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(\\[abi:[a-z0-9]+\\])?(::|\\(|$)")
      set(head "${CMAKE_MATCH_1}")
      if(NOT head MATCHES "^(std|_|Q|q[A-Z])" AND NOT head IN_LIST _declared
         AND NOT head MATCHES "^q(Init|Cleanup)Resources_")
        string(APPEND _problems "lib${lib} exports ${n}, which no public header declares\n")
      endif()
    endif()
  endforeach()
endforeach()

# Everything the public headers declare is exported by one of the two.
foreach(f ${_public_functions})
  set(found FALSE)
  foreach(n IN LISTS _all_names)
    if(n MATCHES "^${f}(\\[abi:[a-z0-9]+\\])?(\\(|$)")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND _problems "no library exports ${f}, which a public header declares\n")
  endif()
endforeach()
foreach(c ${_public_classes})
  set(found FALSE)
  foreach(n IN LISTS _all_names)
    if(n MATCHES "^${c}::")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND _problems "no library exports a member of ${c}, which a public header declares\n")
  endif()
endforeach()

if(_problems)
  message(FATAL_ERROR "${_problems}${WORK} is kept")
endif()
file(REMOVE_RECURSE "${WORK}")
