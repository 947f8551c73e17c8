local total, count, tag = 0.0, 0, ""
local function visit(depth, scale, mark)
  count = count + 1
  total = total + scale * depth
  if #tag < 40 then tag = tag .. mark end
  if depth > 0 then
    visit(depth - 1, scale * 0.5, "l")
    visit(depth - 2, scale + 0.25, "r")
  end
end
for r = 1, 8 do
  tag = ""
  visit(22, 1.5, "x")
end
print("result " .. (math.floor(total) % 100003 + count + #tag))
