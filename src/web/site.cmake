# Puts the site together: the program, its shell, pictures, icons and synthesizer, and the
# service worker that caches exactly these files under a version made from their content.
#   cmake -DSITE=... -DSHELL=a|b|c ... -DPROGRAM=... -DARTWORK=... -DICONS=... -DPICTURES=...
#         -DSYNTH=... -DWORKER=sw.js.in -P site.cmake
foreach(group SHELL PROGRAM ARTWORK ICONS PICTURES SYNTH)
    string(REPLACE "|" ";" ${group} "${${group}}")
endforeach()
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/fonts)
file(COPY ${SHELL} ${PROGRAM} ${PICTURES} DESTINATION ${SITE})
file(COPY ${ARTWORK} DESTINATION ${SITE}/artwork)
file(COPY ${ICONS} DESTINATION ${SITE}/icon)
file(COPY ${SYNTH} DESTINATION ${SITE}/synth)
file(RENAME ${SITE}/synth/LICENSE ${SITE}/synth/LICENSE.js-synthesizer.txt)

file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(SORT files)
set(listed "'./'")
set(contents "")
foreach(f IN LISTS files)
    if(NOT f MATCHES "\\.txt$")
        string(APPEND listed ", '${f}'")
    endif()
    file(SHA256 ${SITE}/${f} hash)
    string(APPEND contents "${f} ${hash}\n")
endforeach()
# The fonts the site may be given later are cached too, where they are.
string(APPEND listed ", 'fonts/ipagp.woff2', 'fonts/ipamp.woff2'")
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES ${listed})
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
