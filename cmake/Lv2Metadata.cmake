# Completes the plug-in description that the framework's generator writes into the
# LV2 bundle: the plug-in class, the licence, and no empty maintainer links.
# Run after each link of the LV2 target:  cmake -DBUNDLE=<dir.lv2> -DLICENSE_URI=<uri> -P Lv2Metadata.cmake

set(ttl "${BUNDLE}/dsp.ttl")
if(NOT EXISTS "${ttl}")
    message(FATAL_ERROR "LV2 data: ${ttl} not found")
endif()
file(READ "${ttl}" text)

# Each edit must find what it expects, so a changed generator stops the build
# instead of shipping a bundle that LV2 hosts file under the wrong class.
function(edit from to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "LV2 data: '${from}' not found in ${ttl}")
    endif()
    string(REPLACE "${from}" "${to}" edited "${text}")
    set(text "${edited}" PARENT_SCOPE)
endfunction()

string(FIND "${text}" "lv2:DistortionPlugin" done)
if(done EQUAL -1)
    edit("\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin, lv2:DistortionPlugin ;\n\tdoap:license <${LICENSE_URI}> ;\n\tdoap:name")
    edit("\t\tfoaf:homepage <> ;\n" "")
    edit("\t\tfoaf:mbox <> ;\n" "")
    file(WRITE "${ttl}" "${text}")
endif()
