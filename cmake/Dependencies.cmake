# Third-party libraries, all from Debian packages installed by scripts/setup.
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(OpenMP REQUIRED)

# SuiteSparse 5 on Debian ships no CMake package: locate CHOLMOD by hand.
find_path(CHOLMOD_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(CHOLMOD_LIBRARY cholmod REQUIRED)
find_library(SUITESPARSECONFIG_LIBRARY suitesparseconfig REQUIRED)
# CHOLMOD must run on one thread whatever BLAS the machine's alternatives name, so the
# serial OpenBLAS is linked by its own path rather than by the alternatives' links. CMake puts
# its folder into each program's run path: the loader takes these libblas.so.3 and
# liblapack.so.3 first, and CHOLMOD's own references to them by name find them loaded.
set(SERIAL_OPENBLAS_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial)
# The LAPACK that CHOLMOD runs on: the factoriser takes the BLAS buffer through it up front.
find_library(SERIAL_LAPACK_LIBRARY NAMES liblapack.so.3 PATHS ${SERIAL_OPENBLAS_DIR} NO_DEFAULT_PATH REQUIRED)
# The BLAS under both, whose matrix products the buckling search also calls.
find_library(SERIAL_BLAS_LIBRARY NAMES libblas.so.3 PATHS ${SERIAL_OPENBLAS_DIR} NO_DEFAULT_PATH REQUIRED)
add_library(corvalith_cholmod INTERFACE)
target_include_directories(corvalith_cholmod SYSTEM INTERFACE ${CHOLMOD_INCLUDE_DIR})
# Each program must name both even where its own code calls neither, or the linker's
# --as-needed drops them and CHOLMOD's references fall back on the alternatives.
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED_SUPPORTED TRUE)
target_link_libraries(corvalith_cholmod INTERFACE ${CHOLMOD_LIBRARY} ${SUITESPARSECONFIG_LIBRARY}
  "$<LINK_LIBRARY:NO_AS_NEEDED,${SERIAL_LAPACK_LIBRARY},${SERIAL_BLAS_LIBRARY}>" OpenMP::OpenMP_CXX)
