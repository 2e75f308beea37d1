# Turns the SANITIZE cache list into compile and link flags for every target. The first report
# fails the test (-fno-sanitize-recover=all).
if(SANITIZE)
    list(JOIN SANITIZE "," _san)
    add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_san})
    if("undefined" IN_LIST SANITIZE)
        # Integer overflow that the code means to wrap is written in unsigned arithmetic, so the
        # checks stay on for everything else.
        add_compile_options(-fsanitize=float-divide-by-zero)
    endif()
endif()
if(BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
