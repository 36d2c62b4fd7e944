cmake_minimum_required(VERSION 3.25)
# Copies IN to OUT with every line ended by CR LF.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
