pshader=shimmer.psh
pshader_gl=data/shaders/shimmer.glsl
param time t=1
param float strength=0.25
