# Tone curves and the colour linearization.
target_sources(KrFramework PRIVATE
  KrLinearization.h
  KrCurveLinearization.h KrCurveLinearization.cpp
  KrTableInverse.h KrTableInverse.cpp
  KrVectorLinearization.h KrVectorLinearization.cpp
  KrColorLinearization.h KrColorLinearization.cpp)
