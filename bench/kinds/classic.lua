local s, i = 0, 0
local function l100()
  s = s + i % 7
  if s > 10000 then s = s - 10000 end
end
while true do
  i = i + 1
  if i > 1000000 then break end
  l100()
end
print("result " .. s)
