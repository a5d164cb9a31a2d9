# Every outside library comes from a Debian package (see scripts/setup).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(msgpack REQUIRED CONFIG PATHS /usr/lib/x86_64-linux-gnu/cmake/msgpackc-cxx)
if(SQUADFALL_BENCH)
  find_package(benchmark REQUIRED)
endif()
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
# roomd's room directory shared by several processes.
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Unicode case mapping of the texts shown to the player.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
# cloudd's HTTP front: Boost.Beast and Boost.Asio, header-only.
find_package(Boost 1.74 REQUIRED)
# cloudd's shared store: PostgreSQL through libpqxx.
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)

# Bullet's own config file gives relative paths; its pkg-config file is sound.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship plain libraries and headers under /usr/include/recastnavigation.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(squadfall_recast INTERFACE)
target_include_directories(squadfall_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(squadfall_recast INTERFACE ${RECAST_LIBRARY} ${DETOUR_LIBRARY})

# The desktop client: window, GL, text shaping and rasterising, PNG screenshots.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
