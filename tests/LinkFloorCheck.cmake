# One floor of the link: FORBIDDEN is not among the libraries a target links, directly or
# through the libraries it links (cmake -P, with TARGET, and LINKED: that closure, separated
# by "|").
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
string(REPLACE "|" ";" linked "${LINKED}")
if(FORBIDDEN IN_LIST linked)
  message(FATAL_ERROR "${TARGET} links ${FORBIDDEN}; it links: ${linked}")
endif()
