pshader_gl
param float a= 0.5
param time
param 
param float4 x=1,,2,3,4,5
