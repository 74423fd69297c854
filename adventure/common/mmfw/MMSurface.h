#pragma once
// The surfaces that the stage draws into and presents on. Only their names
// are needed by the code that passes them along; the classes themselves are
// declared with the drawing code.
class MMSurface;
class MMDrawingSurface;
class MMControlSurface;
