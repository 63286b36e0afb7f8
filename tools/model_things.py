"""Toys and props for tools/make_models.py (static meshes)."""
MODELS = []
