// Placeholder so that the library is never empty; units of this folder live beside it.
