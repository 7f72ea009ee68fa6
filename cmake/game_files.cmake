# The game's files from the model's lists, for the install rules and the tests:
#   QUIVARA_GAME_FILES    the 61 files the game reads, "img/..." in load order
#                         (src/model/game_files.def, whose state pictures are the columns of
#                         src/model/states.def)
# A line of either list that is not understood stops the configure step.

set(quivara_model_dir "${CMAKE_CURRENT_LIST_DIR}/../src/model")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${quivara_model_dir}/states.def" "${quivara_model_dir}/game_files.def")

set(quivara_string "\"([^\"]*)\"")
set(quivara_state_files_picturePath "")
set(quivara_state_files_redPicturePath "")
file(STRINGS "${quivara_model_dir}/states.def" quivara_rows REGEX "^[^/]")
foreach(row IN LISTS quivara_rows)
    if(NOT row MATCHES "^QUIVARA_STATE\\(${quivara_string}, *${quivara_string}, *${quivara_string}, *${quivara_string}\\) *$")
        message(FATAL_ERROR "quivara: states.def: not a QUIVARA_STATE row: ${row}")
    endif()
    list(APPEND quivara_state_files_picturePath "${CMAKE_MATCH_3}")
    list(APPEND quivara_state_files_redPicturePath "${CMAKE_MATCH_4}")
endforeach()

set(QUIVARA_GAME_FILES "")
file(STRINGS "${quivara_model_dir}/game_files.def" quivara_rows REGEX "^[^/]")
foreach(row IN LISTS quivara_rows)
    if(row MATCHES "^QUIVARA_FILE\\([A-Za-z0-9_]+, *${quivara_string}\\) *$")
        list(APPEND QUIVARA_GAME_FILES "${CMAKE_MATCH_1}")
    elseif(row MATCHES "^QUIVARA_STATE_FILES\\((picturePath|redPicturePath)\\) *$")
        list(APPEND QUIVARA_GAME_FILES ${quivara_state_files_${CMAKE_MATCH_1}})
    else()
        message(FATAL_ERROR "quivara: game_files.def: not a file entry: ${row}")
    endif()
endforeach()
