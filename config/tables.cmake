# The table classes are generated from config/tables.thrift: the Thrift
# compiler parses the schema to JSON, and qorv-tablegen writes the C++.
find_program(THRIFT_COMPILER thrift REQUIRED)

add_executable(qorv-tablegen ${PROJECT_SOURCE_DIR}/tools/tablegen/tablegen.cpp)
target_compile_options(qorv-tablegen PRIVATE ${QORV_WARNINGS})
target_link_libraries(qorv-tablegen PRIVATE nlohmann_json::nlohmann_json)

set(QORV_TABLES_SCHEMA ${PROJECT_SOURCE_DIR}/config/tables.thrift)
set(QORV_TABLES_GEN ${CMAKE_BINARY_DIR}/generated/config)
set(QORV_TABLES_OUT
  ${QORV_TABLES_GEN}/tables_gen.h ${QORV_TABLES_GEN}/tables_gen.cpp
  ${QORV_TABLES_GEN}/tables_json_gen.h ${QORV_TABLES_GEN}/tables_json_gen.cpp)
add_custom_command(
  OUTPUT ${QORV_TABLES_OUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QORV_TABLES_GEN}/schema
  COMMAND ${THRIFT_COMPILER} --gen json -out ${QORV_TABLES_GEN}/schema ${QORV_TABLES_SCHEMA}
  COMMAND qorv-tablegen ${QORV_TABLES_GEN}/schema/tables.json ${QORV_TABLES_GEN}
  DEPENDS ${QORV_TABLES_SCHEMA} qorv-tablegen
  COMMENT "Generating the table classes from tables.thrift"
  VERBATIM)
add_custom_target(qorv_tables_gen DEPENDS ${QORV_TABLES_OUT})

target_sources(qorv_config PRIVATE ${QORV_TABLES_GEN}/tables_gen.cpp ${QORV_TABLES_GEN}/tables_json_gen.cpp)
add_dependencies(qorv_config qorv_tables_gen)
target_link_libraries(qorv_config PUBLIC nlohmann_json::nlohmann_json)
