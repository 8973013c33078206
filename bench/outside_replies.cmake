# Long replies from a loopback server read by the updater's listing window
# and the communications centre's topic list, and their readers alone: the
# time and the peak memory of one case per run.
if(QX_GUI)
  qx_bench(outside_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/outside_replies_bench.cpp DEPS qx_documents qx_net_qt)
endif()
