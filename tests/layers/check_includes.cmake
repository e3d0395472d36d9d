# The layers of the program and the folders that hold them, bottom to top. A
# source file may include headers of its own layer and of the layers below,
# never of a layer above: run by CTest over the source folders, this script
# lists every #include "..." that breaks the rule and fails.
#
#   cmake -DSOURCE_DIR=<top of the tree> -P check_includes.cmake
#
# The same table is drawn in the README (layout of the code); the libraries
# of the layers are in each folder's CMakeLists.txt.

set(layers base model storage device report upload ui shell)

# Folder (relative to SOURCE_DIR) and its layer. A file belongs to the
# longest folder of the table that holds it.
set(folders
    app/base=base
    model=model
    catalogue=model
    db=storage
    device=device
    report=report
    upload=upload
    cards=ui
    browser=ui
    device/ui=ui
    report/ui=ui
    upload/ui=ui
    app=shell)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<top of the tree> -P check_includes.cmake")
endif()

# The layer of a path relative to SOURCE_DIR, by the longest folder that
# holds it; empty when no folder of the table does.
function(layer_of path out)
    set(best "")
    set(bestLength 0)
    foreach(entry ${folders})
        string(REPLACE "=" ";" pair ${entry})
        list(GET pair 0 folder)
        list(GET pair 1 layer)
        string(LENGTH "${folder}" length)
        string(FIND "${path}" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER bestLength)
            set(best ${layer})
            set(bestLength ${length})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(violations "")
set(checked 0)
foreach(entry ${folders})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 folder)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
        ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${files})
endforeach()
list(REMOVE_DUPLICATES sources)

foreach(file ${sources})
    layer_of(${file} fileLayer)
    list(FIND layers ${fileLayer} fileRank)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        math(EXPR checked "${checked} + 1")
        # A bare name is a header beside the file or one the build
        # generates (ui_*.h); it stays in the file's own folder.
        if(NOT included MATCHES "/")
            continue()
        endif()
        layer_of(${included} includedLayer)
        if(includedLayer STREQUAL "")
            list(APPEND violations "${file} includes \"${included}\", which is in no layer")
            continue()
        endif()
        list(FIND layers ${includedLayer} includedRank)
        if(includedRank GREATER fileRank)
            list(APPEND violations
                "${file} (${fileLayer}) includes \"${included}\" of the higher layer ${includedLayer}")
        endif()
    endforeach()
endforeach()

list(LENGTH sources fileCount)
if(violations)
    list(LENGTH violations count)
    foreach(v ${violations})
        message("layer violation: ${v}")
    endforeach()
    message(FATAL_ERROR "${count} include(s) reach a higher layer (${fileCount} files read)")
endif()
message(STATUS "layers kept: ${checked} includes of ${fileCount} files")
