local t, i = 0, 0
local function line300()
  if t > 500000 then t = t - 1 end
end
local function line200()
  t = (t + i * 3) % 1000003
  line300()
end
while true do
  i = i + 1
  if i > 1600000 then break end
  line200()
  if i % 7 == 0 then t = t + 5 else t = t + 1 end
end
print("result " .. t)
