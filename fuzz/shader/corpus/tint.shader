pshader=tint.psh
pshader_gl=Drawing/fixtures/tint.glsl
param float4 tint=1,0.5,0,1
param time t=1
