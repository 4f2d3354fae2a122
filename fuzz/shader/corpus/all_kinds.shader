pshader=glow.psh
pshader_gl=glow.glsl
param float amount=0.5
param time t=2
param pointer p
param random noise=0,1
param float2 f=1,2
param float4 tint=1,0.5
param wobble w=1
