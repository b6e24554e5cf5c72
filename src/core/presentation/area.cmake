# The Material icon font of the Debian package, embedded so the program needs no installed copy.
set(ORSEL_ICON_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")
if(NOT EXISTS "${ORSEL_ICON_FONT}")
  message(FATAL_ERROR "The icon font is missing: install fonts-material-design-icons-iconfont (scripts/setup.sh does).")
endif()
qt_add_resources(${ORSEL_AREA_TARGET} "orsel_icon_font"
  PREFIX "/orsel/fonts"
  BASE "/usr/share/fonts/truetype/material-design-icons-iconfont"
  FILES "${ORSEL_ICON_FONT}")
