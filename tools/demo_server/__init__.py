"""Demo world of Orlune: a small French game server on loopback for trying
and testing the desktop client."""
