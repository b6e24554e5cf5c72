# The floors of the memo screens, the top first (cmake/OrselFloors.cmake): a folder includes only
# folders of the floors below its own. The inbox puts the screens together; what every screen of
# the page shares (its state, configuration, selection, composer flow) stands under the screens,
# and the sheets, the month grid and the shared pieces under everything.
orsel_floors(${ORSEL_AREA_TARGET} features/memos/presentation
  FLOOR inbox
  FLOOR calendar detail settings share space switcher
  FLOOR composer edit
  FLOOR page
  FLOOR list photos sheets
  FLOOR month row
  FLOOR shared)
