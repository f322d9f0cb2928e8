// The precompiled headers' own target needs a source to build them with.
