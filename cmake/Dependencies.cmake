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
# The LAPACK that CHOLMOD runs on: the factoriser takes the BLAS buffer through it up front.
find_library(LAPACK_LIBRARY lapack REQUIRED)
# The BLAS under both, whose matrix products the buckling search also calls.
find_library(BLAS_LIBRARY blas REQUIRED)
add_library(corvalith_cholmod INTERFACE)
target_include_directories(corvalith_cholmod SYSTEM INTERFACE ${CHOLMOD_INCLUDE_DIR})
target_link_libraries(corvalith_cholmod INTERFACE ${CHOLMOD_LIBRARY} ${SUITESPARSECONFIG_LIBRARY} ${LAPACK_LIBRARY}
  ${BLAS_LIBRARY} OpenMP::OpenMP_CXX)
