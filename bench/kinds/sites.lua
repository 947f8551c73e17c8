local s, t = 0, 0
local i
local function l0() s = (s + i * 1) % 30011 if s > 15000 then t = t + 1 end end
local function l1() s = (s + i * 2) % 30011 if s > 15000 then t = t + 1 end end
local function l2() s = (s + i * 3) % 30011 if s > 15000 then t = t + 1 end end
local function l3() s = (s + i * 4) % 30011 if s > 15000 then t = t + 1 end end
local function l4() s = (s + i * 5) % 30011 if s > 15000 then t = t + 1 end end
local function l5() s = (s + i * 6) % 30011 if s > 15000 then t = t + 1 end end
local function l6() s = (s + i * 7) % 30011 if s > 15000 then t = t + 1 end end
local function l7() s = (s + i * 8) % 30011 if s > 15000 then t = t + 1 end end
local function l8() s = (s + i * 9) % 30011 if s > 15000 then t = t + 1 end end
local function l9() s = (s + i * 10) % 30011 if s > 15000 then t = t + 1 end end
local function l10() s = (s + i * 11) % 30011 if s > 15000 then t = t + 1 end end
local function l11() s = (s + i * 12) % 30011 if s > 15000 then t = t + 1 end end
for ii = 1, 1000000 do
  i = ii
  l0()
  l1()
  l2()
  l3()
  l4()
  l5()
  l6()
  l7()
  l8()
  l9()
  l10()
  l11()
end
print("result " .. (s + t))
