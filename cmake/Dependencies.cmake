# Every third-party library the project links, found the way Debian 12 packages them.
# scripts/setup installs them.

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(msgpack REQUIRED CONFIG)
find_package(RapidJSON REQUIRED CONFIG)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
target_compile_definitions(rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
if(OREMARSH_SANITIZE)
  # RapidJSON 1.1's internal stack adds offsets to a null pointer before its first allocation;
  # harmless, but UBSan's pointer-overflow check would stop every parse.
  target_compile_options(rapidjson INTERFACE -fno-sanitize=pointer-overflow)
endif()

add_library(msgpack_nb INTERFACE)
target_link_libraries(msgpack_nb INTERFACE msgpackc-cxx)
target_compile_definitions(msgpack_nb INTERFACE MSGPACK_NO_BOOST)

if(OREMARSH_TESTS)
  find_package(GTest REQUIRED)
endif()
if(OREMARSH_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_package(pugixml REQUIRED CONFIG)
