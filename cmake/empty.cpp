// libgame.so is made of the static libraries linked whole into it.
