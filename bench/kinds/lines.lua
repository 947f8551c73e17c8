local a, b, c, d, e, f, g, h = 1, 2, 3, 4, 5, 6, 7, 8
local i = 0
local s0
local s1
local s2
local s3
local s4
local s5
local s6
local s7
local s8
local s9
local s10
local s11
local s12
local s13
local s14
local s15
local s16
local s17
local s18
local s19
local s20
local s21
local s22
local s23
s0 = function()
  a = (a * 11 + h + i) % 65521
end
s1 = function()
  if b > e then b = b - e else e = e - b + 13 end
end
s2 = function()
  f = f + g % 17
  if f > 40000 then f = f // 2 end
end
s3 = function()
  h = (h + 17) % 9973
  s8()
end
s4 = function()
  h = (h * 13 + g + i) % 65521
end
s5 = function()
  if h > b then h = h - b else b = b - h + 17 end
end
s6 = function()
  g = g + a % 17
  if g > 40000 then g = g // 2 end
end
s7 = function()
  e = (e + 11) % 9973
  s12()
end
s8 = function()
  c = (c * 11 + h + i) % 65521
end
s9 = function()
  if d > a then d = d - a else a = a - d + 7 end
end
s10 = function()
  g = g + e % 7
  if g > 40000 then g = g // 2 end
end
s11 = function()
  e = (e + 13) % 9973
  s16()
end
s12 = function()
  a = (a * 7 + h + i) % 65521
end
s13 = function()
  if d > a then d = d - a else a = a - d + 11 end
end
s14 = function()
  d = d + b % 13
  if d > 40000 then d = d // 2 end
end
s15 = function()
  c = (c + 7) % 9973
  s20()
end
s16 = function()
  f = (f * 13 + h + i) % 65521
end
s17 = function()
  if g > a then g = g - a else a = a - g + 13 end
end
s18 = function()
  b = b + f % 7
  if b > 40000 then b = b // 2 end
end
s19 = function()
  e = (e + 13) % 9973
  s0()
end
s20 = function()
  c = (c * 17 + f + i) % 65521
end
s21 = function()
  if h > b then h = h - b else b = b - h + 13 end
end
s22 = function()
  c = c + g % 17
  if c > 40000 then c = c // 2 end
end
s23 = function()
  d = (d + 13) % 9973
  s4()
end
for n = 1, 60000 do
  i = n
  s13()
  s15()
  s13()
  s8()
  s21()
  s18()
  s2()
  s17()
  s11()
  s21()
  s16()
  s18()
  s12()
  s1()
  s2()
  s14()
  s22()
  s13()
  s4()
  s3()
  s22()
  s11()
  s15()
  s6()
  s0()
  s12()
  s12()
  s22()
  s7()
  s19()
  s8()
  s14()
  s4()
  s1()
  s9()
  s3()
  s17()
  s16()
  s1()
  s15()
end
print("result " .. (a + b + c + d + e + f + g + h))
